#pragma once

// Hears which course of a course strip was tapped.
class ViewRemDeleget {
public:
    virtual ~ViewRemDeleget() = default;

    // `tag` is the tapped course button's tag: 300 plus the course's index.
    virtual void PushRemmonRecourse(int tag) = 0;
};
