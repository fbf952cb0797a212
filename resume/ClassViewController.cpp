#include "resume/ClassViewController.h"

std::shared_ptr<ClassViewController> ClassViewController::create()
{
    return std::make_shared<ClassViewController>();
}

ClassViewController::ClassViewController() : PracticeEditorStandIn("班级") { }
