#pragma once
// The "Resource Loader" window: shows what ResourceLoader works out.

#include "forms/ResourceLoader.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace mv::forms {

class ResourceLoaderWindow : public QWidget, public ResourceLoaderPort {
public:
    explicit ResourceLoaderWindow(QWidget* parent = nullptr);

    // The forms window. The loader belongs to it as a dialog does (a
    // transient window of it, kept above it by the window manager through
    // clicks and activations); the loader's warnings are its own. Public:
    // the forms windows' installation names it when both windows are made.
    QPointer<QWidget> Owner;

    void Load(const WindowPlace& forms) override;
    bool IsVisible() const override { return isVisible(); }
    void Show() override;
    void Hide() override { hide(); }
    void Update(const ResourceLoaderView& view) override;
    void Warn(const std::string& title, const std::string& text) override;
    void Unload() override;
    void SetCloseHandler(std::function<bool()> handler) override { closeRequested_ = std::move(handler); }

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
    std::function<bool()> closeRequested_;
    // The warning up now: a further one is not shown beside it.
    QPointer<QWidget> warning_;
};

} // namespace mv::forms
