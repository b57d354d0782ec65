#pragma once
// A count of the scopes under way (event loops entered, bars on letting
// events run): each scope holds one of these, which raises the count for as
// long as it lives.

namespace mv {

class CountedScope {
public:
    explicit CountedScope(int& count) : count_(count) { ++count_; }
    ~CountedScope() { --count_; }
    CountedScope(const CountedScope&) = delete;
    CountedScope& operator=(const CountedScope&) = delete;

private:
    int& count_;
};

} // namespace mv
