#include "home/MainViewController.h"

std::shared_ptr<MainViewController> MainViewController::create()
{
    return std::make_shared<MainViewController>();
}

MainViewController::MainViewController() = default;

void MainViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle("首页");
}
