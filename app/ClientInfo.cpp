/*
 * Supplies the fixed text that names the program and its version.
 */
#include "app/ClientInfo.h"

std::string clientVersionText()
{
    return "jobclient 1.0";
}
