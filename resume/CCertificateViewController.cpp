#include "resume/CCertificateViewController.h"

std::shared_ptr<CCertificateViewController> CCertificateViewController::create()
{
    return std::make_shared<CCertificateViewController>();
}

CCertificateViewController::CCertificateViewController() : PracticeEditorStandIn("证书") { }
