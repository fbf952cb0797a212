#pragma once

#include "resume/PracticeEditorStandIn.h"

#include <memory>

// The practice editor of kind 4, "证书".
class CCertificateViewController : public PracticeEditorStandIn {
public:
    static std::shared_ptr<CCertificateViewController> create();
    CCertificateViewController();
};
