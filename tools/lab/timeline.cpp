#include "lab/timeline.h"

#include <imgui.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

const ImU32 kMarkerTick = IM_COL32(255, 200, 60, 255);  // amber
const ImU32 kNotPlayed = IM_COL32(0, 0, 0, 110);        // a shade over the frames not played
constexpr float kTickHeight = 3.0f;                     // pixels above and below the bar

std::int64_t Timeline::viewFirst(std::int64_t total) const {
    return span == 0 ? 0
                     : std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(total - span, 0));
}

std::int64_t Timeline::viewLast(std::int64_t total) const {
    return span == 0 ? total : std::min(viewFirst(total) + span, total);
}

void Timeline::zoom(double notches, std::int64_t around, std::int64_t total) {
    const std::int64_t low = viewFirst(total);
    const double now = static_cast<double>(viewLast(total) - low);
    const double wanted = now / std::pow(kTimelineZoomStep, notches);
    if (total <= kTimelineMinSpan || wanted >= static_cast<double>(total)) {
        span = 0;
        first = 0;
        return;
    }
    const std::int64_t next =
        std::max(kTimelineMinSpan, static_cast<std::int64_t>(std::llround(wanted)));
    const double share = now > 0.0 ? static_cast<double>(around - low) / now : 0.0;
    span = next;
    first = around - static_cast<std::int64_t>(std::llround(share * static_cast<double>(next)));
    first = viewFirst(total);
}

void Timeline::follow(std::int64_t frame, std::int64_t total) {
    if (span == 0) {
        return;
    }
    // A frame that has left the view is brought to its middle.
    if (frame < viewFirst(total) || frame > viewLast(total)) {
        first = frame - span / 2;
    }
    first = viewFirst(total);
}

bool Timeline::draw(const Recording& recording, std::int64_t& picked) {
    const std::int64_t total = recording.total();
    std::int64_t low = viewFirst(total);
    std::int64_t high = viewLast(total);
    std::int64_t frame = recording.position;
    ImGui::SetNextItemWidth(-1.0f);
    bool changed =
        ImGui::SliderScalar("##timeline", ImGuiDataType_S64, &frame, &low, &high, "frame %" PRId64);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const bool hovered = ImGui::IsItemHovered();
    const float wheel = ImGui::GetIO().MouseWheel;
    if (hovered && wheel != 0.0f && high > low) {
        const float share = (ImGui::GetIO().MousePos.x - min.x) / std::max(max.x - min.x, 1.0f);
        const std::int64_t around =
            low + static_cast<std::int64_t>(
                      std::llround(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(high - low)));
        zoom(static_cast<double>(wheel), around, total);
    }
    // The frames not played yet, and the markers in view.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto xOf = [&](std::int64_t f) {
        const double share =
            high > low ? static_cast<double>(f - low) / static_cast<double>(high - low) : 0.0;
        return min.x + static_cast<float>(share) * (max.x - min.x);
    };
    if (recording.played() < high) {
        draw->AddRectFilled(ImVec2(xOf(std::max(recording.played(), low)), min.y), max, kNotPlayed);
    }
    for (const Marker& marker : recording.markers) {
        if (marker.frame >= low && marker.frame <= high) {
            const float x = xOf(marker.frame);
            draw->AddLine(ImVec2(x, min.y - kTickHeight), ImVec2(x, max.y + kTickHeight),
                          kMarkerTick, 2.0f);
        }
    }
    char range[96];
    std::snprintf(range, sizeof range, "frames %" PRId64 " to %" PRId64 " of %" PRId64 "%s", low,
                  high, total, span == 0 ? " (wheel over it to zoom)" : "");
    ImGui::TextDisabled("%s", range);
    if (changed) {
        picked = std::clamp<std::int64_t>(frame, 0, total);
        follow(picked, total);
    }
    return changed;
}
