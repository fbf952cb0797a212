#pragma once

// Hears the resume chosen in a choose-resume pop-up.
class SelBioViewDeleget {
public:
    virtual ~SelBioViewDeleget() = default;

    // `index` is the chosen resume's position in the list the pop-up was given.
    virtual void enterSelBioBtn(int index) = 0;
};
