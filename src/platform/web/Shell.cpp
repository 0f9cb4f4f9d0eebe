/*
 * Connects the shell to the browser: calls on the one page object go straight to BrowserPage's
 * static functions, which hold the state, while UseDevice installs a BrowserDevice.
 */
#include "platform/core/Shell.h"

#include <ctime>
#include <memory>

#include "platform/web/BrowserDevice.h"
#include "platform/web/BrowserPage.h"

namespace platform {

namespace {

class WebPage final : public Shell::Page {
public:
    // Control never comes back from this call, so whatever a caller must set up first has to come
    // before it.
    void RunFrames(std::function<void()> frame) override { BrowserPage::RunFrames(std::move(frame)); }
    void StopFrames() override { BrowserPage::StopFrames(); }
    void SetVisibilityListener(std::function<void(bool)> listener) override {
        BrowserPage::SetVisibilityListener(std::move(listener));
    }
    void PersistSaves() override { BrowserPage::PersistSaves(); }
    void Publish(const std::vector<std::pair<const char*, double>>& figures) override { BrowserPage::Publish(figures); }
    void ShowSetUp(int done, int steps) override { BrowserPage::ShowSetUp(done, steps); }
    void FirstFrameShown() override { BrowserPage::FirstFrameShown(); }
    void ShowError(const std::string& message) override { BrowserPage::ShowError(message); }
    void UseDevice() override { Device::Use(std::make_shared<BrowserDevice>()); }
};

}  // namespace

Shell::Page* Shell::CurrentPage() {
    // Built on the first call and kept until the program ends; callers share it and must not
    // delete it.
    static WebPage page;
    return &page;
}

double Shell::ThreadCpuMs() {
    // A page has no CPU clock of its own; its one thread does nothing else during a frame.
    timespec t{};
    // Wall time from an arbitrary start, so only the difference between two readings means
    // anything.
    clock_gettime(CLOCK_MONOTONIC, &t);
    // 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace platform
