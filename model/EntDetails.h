/*
 * Declares a record type whose properties come from one macro list, handed whole to WX_RECORD.
 */
#pragma once

#include "model/WXRecord.h"

// A company in full.
#define ENT_DETAILS_PROPERTIES(P) \
    P(entId, EntId)                              \
    P(entName, EntName)                          \
    P(entScale, EntScale)                        \
    P(entType, EntType)                          \
    P(entIndustry, EntIndustry)                  \
    P(address, Address)                          \
    P(entDescrption, EntDescrption)              \
    P(entLocationFullName, EntLocationFullName)

// Names itself as the template argument, which gives it a WXRecord base distinct from other
// records' bases.
class EntDetails final : public WXRecord<EntDetails> {
public:
    WX_RECORD(EntDetails, ENT_DETAILS_PROPERTIES);
};

#undef ENT_DETAILS_PROPERTIES
