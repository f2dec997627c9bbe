// What the progress actions drive: an object with a percentage (0..100), such as a progress timer.
#pragma once

class CCProgressTarget {
public:
    virtual ~CCProgressTarget() = default;
    virtual float percentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};
