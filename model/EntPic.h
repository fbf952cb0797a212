/*
 * Declares a record type from one macro list of name pairs, which exists only between its #define
 * and the #undef at the end.
 */
#pragma once

#include "model/WXRecord.h"

// A company article.
#define ENT_PIC_PROPERTIES(P) \
    P(articleId, ArticleId)              \
    P(content, Content)                  \
    P(createTime, CreateTime)            \
    P(entId, EntId)                      \
    P(entName, EntName)                  \
    P(parasitem, Parasitem)              \
    P(picUrl, PicUrl)                    \
    P(title, Title)                      \
    P(type, Type)                        \
    P(updateTime, UpdateTime)            \
    P(viewCnt, ViewCnt)                  \
    P(isCollect, IsCollect)              \
    P(html5, Html5)                      \
    P(commentCnt, CommentCnt)            \
    P(tagText, TagText)                  \
    P(bigPicUrl, BigPicUrl)              \
    P(showOption, ShowOption)            \
    P(group, Group)                      \
    P(withinGroupSort, WithinGroupSort)  \
    P(groupSort, GroupSort)

class EntPic final : public WXRecord<EntPic> {
public:
    // A property is added or removed as one row of the list, with both spellings, as in P(picUrl,
    // PicUrl); nothing else here names the properties.
    WX_RECORD(EntPic, ENT_PIC_PROPERTIES);
};

#undef ENT_PIC_PROPERTIES
