#include "resume/StudentUnionViewController.h"

std::shared_ptr<StudentUnionViewController> StudentUnionViewController::create()
{
    return std::make_shared<StudentUnionViewController>();
}

StudentUnionViewController::StudentUnionViewController() : PracticeEditorStandIn("学生会") { }
