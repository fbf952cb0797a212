#pragma once

#include "model/WXRecord.h"

// The hot job lecture at the head of the forum.
#define HOT_JOB_LECTURE_LIST_PROPERTIES(P) \
    P(lectureId, LectureId)      \
    P(lectureName, LectureName)  \
    P(lectureDesc, LectureDesc)  \
    P(commentNum, CommentNum)    \
    P(praiseNum, PraiseNum)      \
    P(isPraise, IsPraise)

class HotJobLectureList final : public WXRecord<HotJobLectureList> {
public:
    WX_RECORD(HotJobLectureList, HOT_JOB_LECTURE_LIST_PROPERTIES);
};

#undef HOT_JOB_LECTURE_LIST_PROPERTIES
