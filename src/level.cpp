#include "level.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Objects: a level this small resolves every object, which costs less than finding the few.
constexpr std::size_t kEveryObjectUpTo = 16;
constexpr std::int64_t kCellSize = 64;             // pixels, a cell's side at least
constexpr std::int64_t kMaxColumns = 1 << 18;      // cells across at most; and down:
constexpr std::int64_t kMaxRows = 32;              // wider extents get wider cells
constexpr std::int64_t kMaxCellsPerObject = 1024;  // an object meeting more is listed apart

// An object's extent on one axis as the collision resolution sees it, edges included: from
// its edge to its far edge, whichever way its size points, the far edge saturated as the
// resolution computes it.
struct Span {
    std::int64_t low;
    std::int64_t high;
};

Span spanOf(int edge, int size) {
    const std::int64_t far = std::clamp<std::int64_t>(std::int64_t{edge} + size, INT_MIN, INT_MAX);
    return Span{std::min<std::int64_t>(edge, far), std::max<std::int64_t>(edge, far)};
}

bool meets(const Span& span, std::int64_t low, std::int64_t high) {
    return low <= span.high && high >= span.low;
}

bool touches(const SDL_Rect& rect, const SDL_Rect& area) {
    return meets(spanOf(rect.x, rect.w), area.x, std::int64_t{area.x} + area.w) &&
           meets(spanOf(rect.y, rect.h), area.y, std::int64_t{area.y} + area.h);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return floorDiv(a + b - 1, b);
}

}  // namespace

Level::Level(std::vector<Object> objects, int width, SDL_Point spawn, Resolution resolution)
    : objects_(std::move(objects)), width_(width), spawn_(spawn), resolution_(resolution) {
    // The frame builds every object that is not a block as a power-up, which has a size of
    // its own; the cells must see the rectangle the frame resolves.
    for (Object& object : objects_) {
        if (object.kind != kSolidBlock) {
            object.rect.w = kPowerupSize;
            object.rect.h = kPowerupSize;
        }
    }
    if (resolution_ == Resolution::automatic) {
        resolution_ =
            objects_.size() <= kEveryObjectUpTo ? Resolution::everyObject : Resolution::nearPlayer;
    }
    if (resolution_ == Resolution::nearPlayer) {
        buildCells();
    }
}

void Level::buildCells() {
    if (objects_.empty()) {
        return;
    }
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    left_ = INT64_MAX;
    top_ = INT64_MAX;
    for (const Object& object : objects_) {
        const Span across = spanOf(object.rect.x, object.rect.w);
        const Span down = spanOf(object.rect.y, object.rect.h);
        left_ = std::min(left_, across.low);
        right = std::max(right, across.high);
        top_ = std::min(top_, down.low);
        bottom = std::max(bottom, down.high);
    }
    cellWidth_ = std::max(kCellSize, ceilDiv(right - left_ + 1, kMaxColumns));
    cellHeight_ = std::max(kCellSize, ceilDiv(bottom - top_ + 1, kMaxRows));
    columns_ = ceilDiv(right - left_ + 1, cellWidth_);
    rows_ = ceilDiv(bottom - top_ + 1, cellHeight_);

    // Each object's cells, or none for an object listed apart.
    struct Cells {
        std::int64_t firstColumn, lastColumn, firstRow, lastRow;
    };
    const auto cellsOf = [this](const Object& object, Cells& cells) {
        const Span across = spanOf(object.rect.x, object.rect.w);
        const Span down = spanOf(object.rect.y, object.rect.h);
        cells = Cells{(across.low - left_) / cellWidth_, (across.high - left_) / cellWidth_,
                      (down.low - top_) / cellHeight_, (down.high - top_) / cellHeight_};
        return (cells.lastColumn - cells.firstColumn + 1) * (cells.lastRow - cells.firstRow + 1) <=
               kMaxCellsPerObject;
    };

    // Counted, then filled in the level's order, so that each cell's list is in that order.
    cellStart_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    Cells cells{};
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!cellsOf(objects_[i], cells)) {
            large_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (std::int64_t column = cells.firstColumn; column <= cells.lastColumn; ++column) {
            for (std::int64_t row = cells.firstRow; row <= cells.lastRow; ++row) {
                ++cellStart_[static_cast<std::size_t>(column * rows_ + row) + 1];
            }
        }
    }
    for (std::size_t cell = 1; cell < cellStart_.size(); ++cell) {
        cellStart_[cell] += cellStart_[cell - 1];
    }
    cellObjects_.resize(cellStart_.back());
    std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!cellsOf(objects_[i], cells)) {
            continue;
        }
        for (std::int64_t column = cells.firstColumn; column <= cells.lastColumn; ++column) {
            for (std::int64_t row = cells.firstRow; row <= cells.lastRow; ++row) {
                cellObjects_[next[static_cast<std::size_t>(column * rows_ + row)]++] =
                    static_cast<std::uint32_t>(i);
            }
        }
    }
}

template <typename Visit>
void Level::forEachCell(const SDL_Rect& area, Visit visit) const {
    const std::int64_t right = std::int64_t{area.x} + area.w;
    const std::int64_t bottom = std::int64_t{area.y} + area.h;
    if (columns_ == 0 || right < left_ || bottom < top_ ||
        area.x >= left_ + columns_ * cellWidth_ || area.y >= top_ + rows_ * cellHeight_) {
        return;
    }
    const std::int64_t firstColumn =
        std::max<std::int64_t>(0, floorDiv(area.x - left_, cellWidth_));
    const std::int64_t lastColumn = std::min(columns_ - 1, (right - left_) / cellWidth_);
    const std::int64_t firstRow = std::max<std::int64_t>(0, floorDiv(area.y - top_, cellHeight_));
    const std::int64_t lastRow = std::min(rows_ - 1, (bottom - top_) / cellHeight_);
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
        for (std::int64_t row = firstRow; row <= lastRow; ++row) {
            visit(static_cast<std::size_t>(column * rows_ + row));
        }
    }
}

std::size_t Level::nextTouching(std::size_t from, const SDL_Rect& area) const {
    std::size_t best = objects_.size();
    const auto firstFrom = [&](const std::uint32_t* begin, const std::uint32_t* end) {
        for (const std::uint32_t* at = std::lower_bound(begin, end, from); at != end && *at < best;
             ++at) {
            if (touches(objects_[*at].rect, area)) {
                best = *at;
                return;
            }
        }
    };
    firstFrom(large_.data(), large_.data() + large_.size());
    forEachCell(area, [&](std::size_t cell) {
        firstFrom(cellObjects_.data() + cellStart_[cell],
                  cellObjects_.data() + cellStart_[cell + 1]);
    });
    return best;
}

void Level::objectsMeeting(const SDL_Rect& area, std::vector<std::uint32_t>& found) const {
    found.clear();
    const auto add = [&](const std::uint32_t* begin, const std::uint32_t* end) {
        for (const std::uint32_t* at = begin; at != end; ++at) {
            if (touches(objects_[*at].rect, area)) {
                found.push_back(*at);
            }
        }
    };
    add(large_.data(), large_.data() + large_.size());
    forEachCell(area, [&](std::size_t cell) {
        add(cellObjects_.data() + cellStart_[cell], cellObjects_.data() + cellStart_[cell + 1]);
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

Level buildLevelOne(int unit) {
    std::vector<Level::Object> objects;
    objects.reserve(std::size(kLevelOne));
    for (const LevelObject& object : kLevelOne) {
        objects.push_back(Level::Object{object.kind, worldRect(object, unit)});
    }
    return Level(std::move(objects), kLevelWidthUnits * unit, SDL_Point{kSpawnX, kSpawnY});
}
