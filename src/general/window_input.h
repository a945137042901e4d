// The input file as qpdf reads it, through a window of its bytes: qpdf's own
// file source asks the system where it is at every token, which on files of
// many small objects (tens of thousands of annotations) costs more than all
// the rest of the run.
#pragma once

#include <qpdf/InputSource.hh>
#include <string>
#include <vector>

namespace tint {

class WindowInput : public InputSource {
  public:
    // Opens `path`; throws std::runtime_error with the system's reason when it cannot.
    explicit WindowInput(const std::string& path);
    ~WindowInput() override;
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char) override {
        if (position_ > 0) --position_;
    }

  private:
    // Makes the window hold the bytes at `position_`; false at the end of the file.
    bool fill();

    static constexpr size_t kWindow = size_t(64) << 10;
    std::string name_;
    int fd_ = -1;
    qpdf_offset_t size_ = 0;
    qpdf_offset_t position_ = 0;
    qpdf_offset_t windowStart_ = 0;
    std::vector<char> window_;  // the bytes from windowStart_ on
};

}  // namespace tint
