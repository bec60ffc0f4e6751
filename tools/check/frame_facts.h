#pragma once

class Player;

// One frame as the properties judge it: where it started and how it ended.
struct FrameFacts {
    int prevX;  // the start of the frame, after the spawn
    int prevY;
    int posX;  // the end of the frame
    int posY;
    float velX;
    float velY;
    bool onGround;
    bool hitCeiling;
};

FrameFacts factsOf(const Player& player);
