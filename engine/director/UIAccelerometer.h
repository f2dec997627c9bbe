// The accelerometer stand-in: a shared object with a delegate and an update interval. Linux machines
// have no such sensor, so no readings arrive unless something calls `deliver` (tests, a future input).
#pragma once

class UIAcceleration {
public:
    double x = 0, y = 0, z = 0, timestamp = 0;
};

class UIAccelerometer;

class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;
    virtual void accelerometer(UIAccelerometer* accelerometer, const UIAcceleration& acceleration) {
        (void)accelerometer;
        (void)acceleration;
    }
};

class UIAccelerometer {
public:
    static UIAccelerometer* sharedAccelerometer();
    CCAccelerometerDelegate* delegate() const { return _delegate; }
    void setDelegate(CCAccelerometerDelegate* d) { _delegate = d; }
    double updateInterval() const { return _updateInterval; }
    void setUpdateInterval(double seconds) { _updateInterval = seconds; }
    // Hands a reading to the delegate, if there is one.
    void deliver(const UIAcceleration& a) {
        if (_delegate) _delegate->accelerometer(this, a);
    }

private:
    CCAccelerometerDelegate* _delegate = nullptr;  // not owned
    double _updateInterval = 0;
};
