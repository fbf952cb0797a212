#include "app/ClientInfo.h"

#include <cstdio>

int main(int, char**)
{
    std::printf("%s\n", clientVersionText().c_str());
    return 0;
}
