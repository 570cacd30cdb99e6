#pragma once
// A fresh engine and template registry per test, window templates made to order, and a journal
// of what the windows' hooks saw and which sounds the game asked for.

#include "audio/AudioModule.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pv::test {

// What a window's content looked like at one moment.
struct ContentState {
    Vec3 position;
    Vec3 scale{1, 1, 1};
    float alpha = 1;
};

inline ContentState StateOf(const UIBase& window) {
    ContentState s;
    if (const Node* content = window.GetContent()) {
        s.position = content->LocalPosition();
        s.scale = content->localScale;
    }
    s.alpha = CanvasGroup::EffectiveAlpha(window.GetNode());
    return s;
}

// Writes every hook into the journal as "<name>:<hook>", and the content's state at the moment
// its close ended into `closedState` (which outlives the window).
class JournalWindow : public UIBase {
public:
    std::string name;
    std::vector<std::string>* journal = nullptr;
    ContentState* closedState = nullptr;
    // Seconds of its own a window adds to its close animation.
    float extraCloseSeconds = 0;

protected:
    void OnShow(const UIParams& Parm) override { Note("OnShow/" + std::to_string(Parm.size())); }
    void OnClose(Sequence& sequence) override {
        Note("OnClose");
        if (extraCloseSeconds > 0) sequence.AppendInterval(extraCloseSeconds);
    }
    void OnResiterCallback(const UIActions& Callbacks) override {
        Note("OnResiterCallback/" + std::to_string(Callbacks.size()));
        for (const auto& callback : Callbacks)
            callback();
    }
    void OnShowOver() override { Note("OnShowOver"); }
    void OnCloseOver() override {
        *closedState = StateOf(*this);
        Note("OnCloseOver");
    }

private:
    void Note(const std::string& hook) { journal->push_back(name + ":" + hook); }
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        Templates::SetCurrent(&templates);
        AudioModule::Instance().ClearRecentEffects();
        Log::SetSink([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
    }
    ~WindowTest() override {
        Log::SetSink({});
        Templates::SetCurrent(nullptr);
    }

    struct Recipe {
        PanelShowType showType = PanelShowType::Fade;
        bool withContent = true;
        WindowEscapeType escape = WindowEscapeType::Close;
        float extraCloseSeconds = 0;
    };

    // Registers a window template under `path`; the window is named after the path's last part.
    void AddWindow(const std::string& path, Recipe recipe) {
        const std::string name = path.substr(path.rfind('/') + 1);
        templates.Register(path, [this, name, recipe](Node* parent) {
            ++built[name];
            Node* root = Node::Create(name, parent);
            root->sizeDelta = {900, 1200};
            auto* window = root->AddComponent<JournalWindow>();
            window->name = name;
            window->journal = &journal;
            window->closedState = &closedState;
            window->ShowType = recipe.showType;
            window->EscapeType = recipe.escape;
            window->extraCloseSeconds = recipe.extraCloseSeconds;
            if (recipe.withContent) {
                Node* content = Node::Create("Content", root);
                content->sizeDelta = {800, 1000};
                window->SetContent(content);
            }
            return root;
        });
    }
    void AddWindow(const std::string& path) { AddWindow(path, Recipe{}); }

    UIManager& Manager() { return UIManager::Instance(); }
    JournalWindow* Window(const std::string& path) {
        return dynamic_cast<JournalWindow*>(Manager().GetUI(path));
    }

    std::vector<std::string> Sounds() const {
        const auto& recent = AudioModule::Instance().RecentEffects();
        return {recent.begin(), recent.end()};
    }
    // How many times a hook appears in the journal.
    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : journal)
            n += e == entry ? 1 : 0;
        return n;
    }

    Engine engine;
    Templates templates;
    std::vector<std::string> journal;
    ContentState closedState;
    std::map<std::string, int> built;
    std::vector<std::string> logLines;
};

} // namespace pv::test
