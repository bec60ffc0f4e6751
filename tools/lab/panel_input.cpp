#include "lab/panel_input.h"

#include "lab/panel.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <iterator>
#include <utility>

// The window's events as the panel hands them to ImGui, a frame's worth at a time, and to the
// lab in the same order, and the pointer ImGui sees.

namespace {

// The events for ImGui not yet handed to it; the first `taken` of them the lab has acted on,
// and ImGui sees them with its next frame.
std::vector<SDL_Event> waiting;
std::size_t taken = 0;

// The pointer and its buttons as ImGui is to have them. This ImGui reads them from SDL's state
// when a frame starts, which is ahead of the events still waiting, so the panel sets them from
// the events handed instead.
struct Pointer {
    ImVec2 at{-FLT_MAX, -FLT_MAX};
    bool down[3] = {};  // left, right, middle, as ImGui numbers them
};
Pointer seen;  // as ImGui's last frame had them
Pointer next;  // as the events taken leave them

// A key's scancode, or past the scancodes a mouse button; -1 for any other event.
int inputOf(const SDL_Event& event, bool& down) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            down = event.type == SDL_KEYDOWN;
            return event.key.keysym.scancode;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            down = event.type == SDL_MOUSEBUTTONDOWN;
            return SDL_NUM_SCANCODES + event.button.button;
        default:
            return -1;
    }
}

// ImGui's number for an SDL mouse button, -1 for one it has none for.
int buttonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

void movePointer(Pointer& pointer, const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        pointer.at = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        pointer.at = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        const int button = buttonOf(event.button.button);
        if (button >= 0) {
            pointer.down[button] = event.type == SDL_MOUSEBUTTONDOWN;
        }
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE &&
               !pointer.down[0] && !pointer.down[1] && !pointer.down[2]) {
        pointer.at = ImVec2(-FLT_MAX, -FLT_MAX);
    }
}

// Takes the events waiting that ImGui's next frame is to see, in order, after those taken
// already. A frame sees a key's or a button's change once (this ImGui reads their state once a
// frame, so a key pressed and released within one would never be seen down), and a press only
// where its last frame saw the pointer (a tab takes a press only on what was hovered the frame
// before). A button pressed, or a key while an input has the keyboard, can change what has the
// keyboard: what comes after it waits for the next frame.
void takeForNextFrame() {
    std::vector<std::pair<int, bool>> changed;  // this frame's, each input once
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const SDL_Event& event = waiting[i];
        const bool fresh = i >= taken;
        bool down = false;
        const int input = inputOf(event, down);
        if (input >= 0) {
            const auto seenChange =
                std::find_if(changed.begin(), changed.end(),
                             [input](const auto& c) { return c.first == input; });
            if (seenChange != changed.end() && seenChange->second != down) {
                return;
            }
            if (fresh && event.type == SDL_MOUSEBUTTONDOWN &&
                (static_cast<float>(event.button.x) != seen.at.x ||
                 static_cast<float>(event.button.y) != seen.at.y)) {
                next.at =
                    ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                return;
            }
            changed.emplace_back(input, down);
        }
        if (fresh) {
            movePointer(next, event);
            taken = i + 1;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN || (event.type == SDL_KEYDOWN && panelTakesText())) {
            return;
        }
    }
}

}  // namespace

std::vector<SDL_Event> panelEvents(const std::vector<SDL_Event>& events) {
    waiting.insert(waiting.end(), events.begin(), events.end());
    const std::size_t before = taken;
    takeForNextFrame();
    return std::vector<SDL_Event>(waiting.begin() + static_cast<std::ptrdiff_t>(before),
                                  waiting.begin() + static_cast<std::ptrdiff_t>(taken));
}

bool panelBehind() {
    return !waiting.empty();
}

bool panelTakesText() {
    // As the next frame will have it: an input made active in the last frame has the keys the
    // next one is handed, though ImGui says so only once that frame starts.
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context != nullptr && context->WantTextInputNextFrame == 1;
}

void handPanelInput() {
    for (std::size_t i = 0; i < taken; ++i) {
        ImGui_ImplSDL2_ProcessEvent(&waiting[i]);
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(taken));
    taken = 0;
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = next.at;
    std::copy(std::begin(next.down), std::end(next.down), io.MouseDown);
    seen = next;
}

void forgetPanelInput() {
    waiting.clear();
    taken = 0;
    seen = next = Pointer();
}
