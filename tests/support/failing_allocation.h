#pragma once

// While one is alive, the first allocation made through operator new on a thread other than
// the one that made it throws std::bad_alloc, as on a machine out of memory; later ones, and
// every allocation on the maker's thread, are served as usual.
class FailingAllocation {
  public:
    FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();

    // Whether the failure has happened.
    bool failed() const;
};
