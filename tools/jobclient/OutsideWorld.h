#pragma once

#include "platform/services/Location.h"
#include "platform/services/Placemark.h"
#include "tools/jobclient/ProgramOptions.h"

#include <string>

// The world around the phone as the person at `jobclient` plays it, through the platform's
// input faces: the network, the SIM, location fixes, the answers of the geocoder and what the
// microphone hears.
// Main thread only.
class OutsideWorld {
public:
    static void setNetwork(NetworkKind kind);
    static void setCarrier(const std::string& name);
    // Location is allowed and the device stands at `location`: the geocoder answers with the
    // nearest of a few large cities, and every manager that is updating hears the fix.
    static void locate(const svc::Location& location);
    // Location is refused: managers that are updating hear the refusal.
    static void denyLocation();
    // Before start-up: allowed (the prompt is answered yes) or refused.
    static void allowLocation();
    // The microphone hears a steady 440 Hz tone.
    static void hearTone();

    static svc::Placemark placemarkNear(const svc::Location& location);
    // Tian'anmen, Beijing.
    static svc::Location defaultLocation();
};
