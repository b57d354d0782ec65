#pragma once
// The text waiting for the receive poll: bytes 0-255, appended at the end,
// consumed from the front by an offset (so a long burst costs linear time),
// and occasionally given text back at its front.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

class ReceiveQueue {
public:
    // Storage kept for the next burst once everything has been read; what a
    // burst grew beyond it is given back (releaseSpare, appendTaking).
    static constexpr std::size_t KeptCapacity = 256 * 1024;

    bool empty() const { return buf_.size() == start_; }
    std::size_t size() const { return buf_.size() - start_; }
    const char* data() const { return buf_.data() + start_; }
    std::string_view view() const { return std::string_view(data(), size()); }
    unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(buf_[start_ + i]); }
    std::string str() const { return std::string(view()); }

    void append(std::string_view s)
    {
        compact();
        buf_.append(s.data(), s.size());
        appended_ += s.size();
    }
    // Appends s and leaves it empty; when nothing waits, s's storage is
    // taken over instead of copied. s keeps no more than KeptCapacity.
    void appendTaking(std::string& s)
    {
        compact();
        appended_ += s.size();
        if (buf_.empty()) buf_.swap(s);
        else buf_.append(s);
        s.clear();
        if (s.capacity() > KeptCapacity) std::string().swap(s);
    }
    ReceiveQueue& operator+=(std::string_view s) { append(s); return *this; }
    ReceiveQueue& operator+=(char c)
    {
        compact();
        buf_.push_back(c);
        ++appended_;
        return *this;
    }
    ReceiveQueue& operator=(std::string_view s)
    {
        buf_.assign(s.data(), s.size());
        start_ = 0;
        scanned_ = 0;
        appended_ += s.size();
        front_ = appended_ - s.size();
        return *this;
    }

    // Removes the first n bytes (all of them when n is larger). Their
    // storage is given up at the next append, so a view of them stays valid
    // until the queue next changes, and a long burst costs linear time.
    void consume(std::size_t n)
    {
        if (n > size()) n = size();
        start_ += n;
        front_ += n;
        scanned_ = scanned_ > n ? scanned_ - n : 0;
    }
    // Removes and returns the first n bytes.
    std::string take(std::size_t n)
    {
        if (n > size()) n = size();
        std::string out(data(), n);
        consume(n);
        return out;
    }
    // Removes and returns the last n bytes (all of them when n is larger).
    // Their numbers are not given out again.
    std::string takeBack(std::size_t n)
    {
        if (n > size()) n = size();
        std::string out(buf_, buf_.size() - n, n);
        buf_.resize(buf_.size() - n);
        if (scanned_ > size()) scanned_ = size();
        return out;
    }
    // Puts text back in front.
    void prepend(std::string_view s)
    {
        if (s.empty()) return;
        scanned_ = 0;  // the returned text is searched again
        front_ = front_ > s.size() ? front_ - s.size() : 0;
        if (s.size() <= start_) {
            start_ -= s.size();
            buf_.replace(start_, s.size(), s.data(), s.size());
        } else {
            buf_.erase(0, start_);
            buf_.insert(0, s.data(), s.size());
            start_ = 0;
        }
    }
    // Removes the byte at position i.
    void erase(std::size_t i)
    {
        if (i >= size()) return;
        if (i == 0) { consume(1); return; }
        buf_.erase(start_ + i, 1);
        if (scanned_ > i) --scanned_;
    }
    // When nothing waits, storage beyond KeptCapacity is given back (the
    // queue is left as the next append would find it).
    void releaseSpare()
    {
        if (!empty() || buf_.capacity() <= KeptCapacity) return;
        clear();
        std::string().swap(buf_);
    }
    std::size_t capacity() const { return buf_.capacity(); }
    void clear()
    {
        buf_.clear();
        start_ = 0;
        scanned_ = 0;
        front_ = appended_;
    }

    // First position of byte c at or after from, npos when none.
    std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }

    // The front bytes already searched for a byte that the reader answers
    // (the poll's ENQ): every change that removes or returns text at the
    // front keeps it true, whoever makes the change.
    std::size_t scanned() const { return scanned_ < size() ? scanned_ : size(); }
    void setScanned(std::size_t n) { scanned_ = n; }

    // Every byte is numbered in the order it was appended. appendedTotal()
    // is the number the next appended byte gets (the count of all bytes
    // ever appended); frontNumber() is the number of the byte at the front,
    // so the byte at position i is numbered frontNumber() + i. Text given
    // back at the front takes the numbers just before the front again; a
    // byte removed from the middle leaves the numbers after it one ahead of
    // their positions until the front has passed it.
    std::uint64_t appendedTotal() const { return appended_; }
    std::uint64_t frontNumber() const { return front_; }
private:
    // Text removed at the front is given up before more is appended: all
    // of the storage once nothing waits, else once the removed part is the
    // larger part (so each byte is moved at most a bounded number of times).
    void compact()
    {
        if (start_ == 0) return;
        if (start_ == buf_.size()) {
            clear();
        } else if (start_ >= 65536 && start_ * 2 >= buf_.size()) {
            buf_.erase(0, start_);
            start_ = 0;
        }
    }
    std::string buf_;
    std::size_t start_ = 0;
    std::size_t scanned_ = 0;
    std::uint64_t appended_ = 0;
    std::uint64_t front_ = 0;
};

} // namespace mv
