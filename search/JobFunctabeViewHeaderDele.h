#pragma once

// Told what a person did in a group header of the job-function picker.
class JobFunctabeViewHeaderDele {
public:
    virtual ~JobFunctabeViewHeaderDele() = default;

    // The header's fold arrow or name: fold or unfold the group's section.
    virtual void didSelectViewHeaderImage(long section) = 0;
    // The header's check box: tick the group.
    virtual void controlSelect(long section) = 0;
};
