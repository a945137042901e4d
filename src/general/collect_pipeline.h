// The end of a qpdf pipeline that gathers what it is given into a string, up
// to a limit, so that reading a stream stays in bounded memory.
#pragma once

#include <qpdf/Pipeline.hh>
#include <string>

namespace tint {

// Bytes gathered up to a limit; past it the bytes go and over() tells.
class Collect : public Pipeline {
  public:
    Collect(std::string& into, size_t limit)
        : Pipeline("collect", nullptr), into_(into), limit_(limit) {}
    void write(unsigned char const* data, size_t length) override {
        if (over_) return;
        if (into_.size() + length > limit_) {
            over_ = true;
            std::string().swap(into_);
            return;
        }
        into_.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}
    bool over() const { return over_; }

  private:
    std::string& into_;
    size_t limit_;
    bool over_ = false;
};

}  // namespace tint
