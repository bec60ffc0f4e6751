// The panel on SDL's dummy driver, given the window's events as SDL queues them: keys pressed
// and released within one lab frame still reach an input, in order.
#include "lab/panel.h"

#include "paused_lab.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

namespace {

constexpr int kMostTicks = 100;  // lab frames to take every event queued

// The Take tab's "Save as" input, shown first: its id as ImGui makes it, from the panel's child
// window "details", its tab bar "sections" and the tab.
ImGuiID saveAsInput() {
    for (ImGuiWindow* window : GImGui->Windows) {
        if (std::strncmp(window->Name, "Lab/details_", 12) == 0) {
            const ImGuiID bar = ImHashStr("sections", 0, window->ID);
            return ImHashStr("##saveas", 0, ImHashStr("Take", 0, bar));
        }
    }
    ADD_FAILURE() << "no details window";
    return 0;
}

class PanelEvents : public PausedLab {
  protected:
    void push(Uint32 type, SDL_Scancode key) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }
    void tap(SDL_Scancode key) {
        push(SDL_KEYDOWN, key);
        push(SDL_KEYUP, key);
    }
    void text(const char* typed) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, typed, sizeof event.text.text - 1);
        SDL_PushEvent(&event);
    }
    // Lab frames until the panel has been handed every event.
    void settle() {
        lab.tick();
        for (int i = 0; i < kMostTicks && panelBehind(); ++i) {
            lab.tick();
        }
        lab.tick();
    }
};

// As typed on a loaded machine: every key's press and release, and the text between, all
// taken in one lab frame.
TEST_F(PanelEvents, KeysTappedWithinOneFrameReachTheInputInOrder) {
    lab.tick();
    lab.view.typed.saveAsPath = "old.script";
    // The input made active as a click or Tab would, the dummy driver having no pointer.
    GImGui->NavNextActivateId = saveAsInput();
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    settle();
    ASSERT_TRUE(panelTakesText()) << "the input did not take the keyboard";
    // Its text taken as a whole, as an input activated so takes it, and typed over.
    text("n");
    text("e");
    text("w");
    tap(SDL_SCANCODE_LEFT);
    tap(SDL_SCANCODE_BACKSPACE);
    text("x");
    settle();
    EXPECT_EQ(lab.view.typed.saveAsPath, "nxw");
}

}  // namespace
