#pragma once
// What both singleton bases offer: a one-time set-up and a way to let the instance go.

namespace pv {

class ISingleton {
public:
    virtual ~ISingleton() = default;

    virtual bool IsInited() const = 0;
    // Runs OnInit the first time only; a call made while OnInit is still running does nothing.
    virtual void Init() = 0;
    // The derived class's set-up.
    virtual void OnInit() = 0;
    virtual void Destroy() = 0;
};

} // namespace pv
