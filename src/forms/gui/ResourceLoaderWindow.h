#pragma once
// The "Resource Loader" window: shows what ResourceLoader works out.

#include "forms/ResourceLoader.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace mv::forms {

class ResourceLoaderWindow : public QWidget, public ResourceLoaderPort {
public:
    explicit ResourceLoaderWindow(QWidget* parent = nullptr);

    // Asked when the user closes the window: true lets it close.
    std::function<bool()> CloseRequested;

    void Load(const WindowPlace& forms) override;
    bool IsVisible() const override { return isVisible(); }
    void Show() override { show(); }
    void Hide() override { hide(); }
    void Update(const ResourceLoaderView& view) override;
    void Warn(const std::string& title, const std::string& text) override;
    void Unload() override;

    const ResourceLoaderView& Shown() const { return view_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Bars;
    QLabel* text_;
    QLabel* bytes_;
    QLabel* length_;
    Bars* bars_;
    ResourceLoaderView view_;
    bool unloading_ = false;
};

} // namespace mv::forms
