#include "player_fixture.h"

#include <vector>

constexpr int kStartX = 1000;  // pixels, any position clear of the int range's ends
constexpr int kStartY = 1000;  // pixels

namespace {

using playertest::Keys;
using playertest::PlayerTest;
using playertest::sameFloat;

using PlayerMotion = PlayerTest;

// One motion step: what the keyboard and the previous frame's collisions give it, and what it
// leaves. Velocities are bit patterns; dx and dy are the pixels moved (dy down, so a rise is
// negative).
struct MotionStep {
    const char* keys;  // see Keys
    bool onGround;
    float velX;  // pixels per second, after the step
    float velY;  // pixels per second, after the step
    int dx;
    int dy;
    bool sprinting;
};

struct StartState {
    float velX;  // pixels per second
    float velY;  // pixels per second
    int powerTimer;
    bool sprintJump;
    bool hitCeiling;
};

struct MotionCase {
    const char* situation;
    StartState start;
    std::vector<MotionStep> steps;
};

// Free motion: nothing resolves the player between steps, so on the ground velY still falls
// by gravity each step, and powerTimer is not counted down (only the frame step does that).
//
// The expected values come from a separate Python model of the motion step, written from the
// game's arithmetic rules: each product and sum formed in Python floats (doubles)
// from the exact operands (float 0.016 and 1.5 as doubles, the integer speeds, factor 4 and
// gravity 800), rounded to float32 with struct.pack('f') where a value is stored, truncated
// toward zero where converted to an integer. Its results were checked against the game's known
// milestones (first pixel in step 5, 200 in step 16, 21 pixels over 16 steps, 0 in step 16 of
// slowing down, -200 in step 32, ...) and pasted here as hex floats.
const MotionCase kMotionCases[] = {
    {"right held on the ground",
     {0.0f, 0.0f, 0, false, false},
     {
         {"R", true, 0x1.99999ap+3f, -0x1.99999ap+3f, 0, 0, false},
         {"R", true, 0x1.99999ap+4f, -0x1.99999ap+4f, 0, 0, false},
         {"R", true, 0x1.333334p+5f, -0x1.333334p+5f, 0, 0, false},
         {"R", true, 0x1.99999ap+5f, -0x1.99999ap+5f, 0, 0, false},
         {"R", true, 0x1p+6f, -0x1p+6f, 1, 0, false},
         {"R", true, 0x1.333334p+6f, -0x1.333334p+6f, 1, 0, false},
         {"R", true, 0x1.666668p+6f, -0x1.666668p+6f, 1, 0, false},
         {"R", true, 0x1.99999cp+6f, -0x1.99999cp+6f, 1, 1, false},
         {"R", true, 0x1.ccccdp+6f, -0x1.ccccdp+6f, 1, 1, false},
         {"R", true, 0x1.000002p+7f, -0x1.000002p+7f, 2, 1, false},
         {"R", true, 0x1.19999cp+7f, -0x1.19999cp+7f, 2, 1, false},
         {"R", true, 0x1.333336p+7f, -0x1.333336p+7f, 2, 1, false},
         {"R", true, 0x1.4cccdp+7f, -0x1.4cccdp+7f, 2, 2, false},
         {"R", true, 0x1.66666ap+7f, -0x1.66666ap+7f, 2, 2, false},
         {"R", true, 0x1.800004p+7f, -0x1.800004p+7f, 3, 2, false},
         {"R", true, 0x1.9p+7f, -0x1.99999ep+7f, 3, 2, false},
         {"R", true, 0x1.9p+7f, -0x1.b33338p+7f, 3, 2, false},
         {"R", true, 0x1.9p+7f, -0x1.ccccd2p+7f, 3, 3, false},
         {"R", true, 0x1.9p+7f, -0x1.e6666cp+7f, 3, 3, false},
         {"R", true, 0x1.9p+7f, -0x1.000002p+8f, 3, 3, false},
     }},
    {"right and left shift held on the ground",
     {0.0f, 0.0f, 0, false, false},
     {
         {"RS", true, 0x1.99999ap+3f, -0x1.99999ap+3f, 0, 0, true},
         {"RS", true, 0x1.99999ap+4f, -0x1.99999ap+4f, 0, 0, true},
         {"RS", true, 0x1.333334p+5f, -0x1.333334p+5f, 0, 0, true},
         {"RS", true, 0x1.99999ap+5f, -0x1.99999ap+5f, 1, 0, true},
         {"RS", true, 0x1p+6f, -0x1p+6f, 1, 0, true},
         {"RS", true, 0x1.333334p+6f, -0x1.333334p+6f, 1, 0, true},
         {"RS", true, 0x1.666668p+6f, -0x1.666668p+6f, 2, 0, true},
         {"RS", true, 0x1.99999cp+6f, -0x1.99999cp+6f, 2, 1, true},
         {"RS", true, 0x1.ccccdp+6f, -0x1.ccccdp+6f, 2, 1, true},
         {"RS", true, 0x1.000002p+7f, -0x1.000002p+7f, 3, 1, true},
         {"RS", true, 0x1.19999cp+7f, -0x1.19999cp+7f, 3, 1, true},
         {"RS", true, 0x1.333336p+7f, -0x1.333336p+7f, 3, 1, true},
         {"RS", true, 0x1.4cccdp+7f, -0x1.4cccdp+7f, 3, 2, true},
         {"RS", true, 0x1.66666ap+7f, -0x1.66666ap+7f, 4, 2, true},
         {"RS", true, 0x1.800004p+7f, -0x1.800004p+7f, 4, 2, true},
         {"RS", true, 0x1.9p+7f, -0x1.99999ep+7f, 4, 2, true},
         {"RS", true, 0x1.9p+7f, -0x1.b33338p+7f, 4, 2, true},
         {"RS", true, 0x1.9p+7f, -0x1.ccccd2p+7f, 4, 3, true},
         {"RS", true, 0x1.9p+7f, -0x1.e6666cp+7f, 4, 3, true},
         {"RS", true, 0x1.9p+7f, -0x1.000002p+8f, 4, 3, true},
     }},
    {"right held, powered",
     {0.0f, 0.0f, 360, false, false},
     {
         {"R", true, 0x1p+4f, -0x1.99999ap+3f, 0, 0, false},
         {"R", true, 0x1p+5f, -0x1.99999ap+4f, 0, 0, false},
         {"R", true, 0x1.8p+5f, -0x1.333334p+5f, 0, 0, false},
         {"R", true, 0x1p+6f, -0x1.99999ap+5f, 1, 0, false},
         {"R", true, 0x1.4p+6f, -0x1p+6f, 1, 0, false},
         {"R", true, 0x1.8p+6f, -0x1.333334p+6f, 1, 0, false},
         {"R", true, 0x1.cp+6f, -0x1.666668p+6f, 1, 0, false},
         {"R", true, 0x1p+7f, -0x1.99999cp+6f, 2, 1, false},
         {"R", true, 0x1.2p+7f, -0x1.ccccdp+6f, 2, 1, false},
         {"R", true, 0x1.4p+7f, -0x1.000002p+7f, 2, 1, false},
         {"R", true, 0x1.6p+7f, -0x1.19999cp+7f, 2, 1, false},
         {"R", true, 0x1.8p+7f, -0x1.333336p+7f, 3, 1, false},
         {"R", true, 0x1.ap+7f, -0x1.4cccdp+7f, 3, 2, false},
         {"R", true, 0x1.cp+7f, -0x1.66666ap+7f, 3, 2, false},
         {"R", true, 0x1.ep+7f, -0x1.800004p+7f, 3, 2, false},
         {"R", true, 0x1.f4p+7f, -0x1.99999ep+7f, 4, 2, false},
         {"R", true, 0x1.f4p+7f, -0x1.b33338p+7f, 4, 2, false},
         {"R", true, 0x1.f4p+7f, -0x1.ccccd2p+7f, 4, 3, false},
         {"R", true, 0x1.f4p+7f, -0x1.e6666cp+7f, 4, 3, false},
         {"R", true, 0x1.f4p+7f, -0x1.000002p+8f, 4, 3, false},
     }},
    {"right and left shift held, powered",
     {0.0f, 0.0f, 360, false, false},
     {
         {"RS", true, 0x1p+4f, -0x1.99999ap+3f, 0, 0, true},
         {"RS", true, 0x1p+5f, -0x1.99999ap+4f, 0, 0, true},
         {"RS", true, 0x1.8p+5f, -0x1.333334p+5f, 1, 0, true},
         {"RS", true, 0x1p+6f, -0x1.99999ap+5f, 1, 0, true},
         {"RS", true, 0x1.4p+6f, -0x1p+6f, 1, 0, true},
         {"RS", true, 0x1.8p+6f, -0x1.333334p+6f, 2, 0, true},
         {"RS", true, 0x1.cp+6f, -0x1.666668p+6f, 2, 0, true},
         {"RS", true, 0x1p+7f, -0x1.99999cp+6f, 3, 1, true},
         {"RS", true, 0x1.2p+7f, -0x1.ccccdp+6f, 3, 1, true},
         {"RS", true, 0x1.4p+7f, -0x1.000002p+7f, 3, 1, true},
         {"RS", true, 0x1.6p+7f, -0x1.19999cp+7f, 4, 1, true},
         {"RS", true, 0x1.8p+7f, -0x1.333336p+7f, 4, 1, true},
         {"RS", true, 0x1.ap+7f, -0x1.4cccdp+7f, 4, 2, true},
         {"RS", true, 0x1.cp+7f, -0x1.66666ap+7f, 5, 2, true},
         {"RS", true, 0x1.ep+7f, -0x1.800004p+7f, 5, 2, true},
         {"RS", true, 0x1.f4p+7f, -0x1.99999ep+7f, 6, 2, true},
         {"RS", true, 0x1.f4p+7f, -0x1.b33338p+7f, 6, 2, true},
         {"RS", true, 0x1.f4p+7f, -0x1.ccccd2p+7f, 6, 3, true},
         {"RS", true, 0x1.f4p+7f, -0x1.e6666cp+7f, 6, 3, true},
         {"RS", true, 0x1.f4p+7f, -0x1.000002p+8f, 6, 3, true},
     }},
    {"keys released at 200",
     {0x1.9p+7f, 0.0f, 0, false, false},
     {
         {"", true, 0x1.766666p+7f, -0x1.99999ap+3f, 2, 0, false},
         {"", true, 0x1.5cccccp+7f, -0x1.99999ap+4f, 2, 0, false},
         {"", true, 0x1.433332p+7f, -0x1.333334p+5f, 2, 0, false},
         {"", true, 0x1.299998p+7f, -0x1.99999ap+5f, 2, 0, false},
         {"", true, 0x1.0ffffep+7f, -0x1p+6f, 2, 0, false},
         {"", true, 0x1.ecccc8p+6f, -0x1.333334p+6f, 1, 0, false},
         {"", true, 0x1.b99994p+6f, -0x1.666668p+6f, 1, 0, false},
         {"", true, 0x1.86666p+6f, -0x1.99999cp+6f, 1, 1, false},
         {"", true, 0x1.53332cp+6f, -0x1.ccccdp+6f, 1, 1, false},
         {"", true, 0x1.1ffff8p+6f, -0x1.000002p+7f, 1, 1, false},
         {"", true, 0x1.d9998ap+5f, -0x1.19999cp+7f, 0, 1, false},
         {"", true, 0x1.733324p+5f, -0x1.333336p+7f, 0, 1, false},
         {"", true, 0x1.0cccbep+5f, -0x1.4cccdp+7f, 0, 2, false},
         {"", true, 0x1.4cccaep+4f, -0x1.66666ap+7f, 0, 2, false},
         {"", true, 0x1.ffff82p+2f, -0x1.800004p+7f, 0, 2, false},
         {"", true, 0.0f, -0x1.99999ep+7f, 0, 2, false},
         {"", true, 0.0f, -0x1.b33338p+7f, 0, 2, false},
     }},
    {"both arrows held at 200",
     {0x1.9p+7f, 0.0f, 0, false, false},
     {
         {"LR", true, 0x1.766666p+7f, -0x1.99999ap+3f, 2, 0, false},
         {"LR", true, 0x1.5cccccp+7f, -0x1.99999ap+4f, 2, 0, false},
         {"LR", true, 0x1.433332p+7f, -0x1.333334p+5f, 2, 0, false},
         {"LR", true, 0x1.299998p+7f, -0x1.99999ap+5f, 2, 0, false},
         {"LR", true, 0x1.0ffffep+7f, -0x1p+6f, 2, 0, false},
         {"LR", true, 0x1.ecccc8p+6f, -0x1.333334p+6f, 1, 0, false},
         {"LR", true, 0x1.b99994p+6f, -0x1.666668p+6f, 1, 0, false},
         {"LR", true, 0x1.86666p+6f, -0x1.99999cp+6f, 1, 1, false},
         {"LR", true, 0x1.53332cp+6f, -0x1.ccccdp+6f, 1, 1, false},
         {"LR", true, 0x1.1ffff8p+6f, -0x1.000002p+7f, 1, 1, false},
         {"LR", true, 0x1.d9998ap+5f, -0x1.19999cp+7f, 0, 1, false},
         {"LR", true, 0x1.733324p+5f, -0x1.333336p+7f, 0, 1, false},
         {"LR", true, 0x1.0cccbep+5f, -0x1.4cccdp+7f, 0, 2, false},
         {"LR", true, 0x1.4cccaep+4f, -0x1.66666ap+7f, 0, 2, false},
         {"LR", true, 0x1.ffff82p+2f, -0x1.800004p+7f, 0, 2, false},
         {"LR", true, 0.0f, -0x1.99999ep+7f, 0, 2, false},
         {"LR", true, 0.0f, -0x1.b33338p+7f, 0, 2, false},
     }},
    {"left held at 200",
     {0x1.9p+7f, 0.0f, 0, false, false},
     {
         {"L", true, 0x1.766666p+7f, -0x1.99999ap+3f, 2, 0, false},
         {"L", true, 0x1.5cccccp+7f, -0x1.99999ap+4f, 2, 0, false},
         {"L", true, 0x1.433332p+7f, -0x1.333334p+5f, 2, 0, false},
         {"L", true, 0x1.299998p+7f, -0x1.99999ap+5f, 2, 0, false},
         {"L", true, 0x1.0ffffep+7f, -0x1p+6f, 2, 0, false},
         {"L", true, 0x1.ecccc8p+6f, -0x1.333334p+6f, 1, 0, false},
         {"L", true, 0x1.b99994p+6f, -0x1.666668p+6f, 1, 0, false},
         {"L", true, 0x1.86666p+6f, -0x1.99999cp+6f, 1, 1, false},
         {"L", true, 0x1.53332cp+6f, -0x1.ccccdp+6f, 1, 1, false},
         {"L", true, 0x1.1ffff8p+6f, -0x1.000002p+7f, 1, 1, false},
         {"L", true, 0x1.d9998ap+5f, -0x1.19999cp+7f, 0, 1, false},
         {"L", true, 0x1.733324p+5f, -0x1.333336p+7f, 0, 1, false},
         {"L", true, 0x1.0cccbep+5f, -0x1.4cccdp+7f, 0, 2, false},
         {"L", true, 0x1.4cccaep+4f, -0x1.66666ap+7f, 0, 2, false},
         {"L", true, 0x1.ffff82p+2f, -0x1.800004p+7f, 0, 2, false},
         {"L", true, -0x1.3333b4p+2f, -0x1.99999ep+7f, 0, 2, false},
         {"L", true, -0x1.1999bap+4f, -0x1.b33338p+7f, 0, 2, false},
         {"L", true, -0x1.e66688p+4f, -0x1.ccccd2p+7f, 0, 3, false},
         {"L", true, -0x1.5999aap+5f, -0x1.e6666cp+7f, 0, 3, false},
         {"L", true, -0x1.c0001p+5f, -0x1.000002p+8f, 0, 3, false},
         {"L", true, -0x1.13333cp+6f, -0x1.0ccccep+8f, -1, 3, false},
         {"L", true, -0x1.46667p+6f, -0x1.19999ap+8f, -1, 4, false},
         {"L", true, -0x1.7999a4p+6f, -0x1.266666p+8f, -1, 4, false},
         {"L", true, -0x1.acccd8p+6f, -0x1.333332p+8f, -1, 4, false},
         {"L", true, -0x1.e0000cp+6f, -0x1.3ffffep+8f, -1, 4, false},
         {"L", true, -0x1.0999ap+7f, -0x1.4ccccap+8f, -2, 4, false},
         {"L", true, -0x1.23333ap+7f, -0x1.599996p+8f, -2, 5, false},
         {"L", true, -0x1.3cccd4p+7f, -0x1.666662p+8f, -2, 5, false},
         {"L", true, -0x1.56666ep+7f, -0x1.73332ep+8f, -2, 5, false},
         {"L", true, -0x1.700008p+7f, -0x1.7ffffap+8f, -2, 5, false},
         {"L", true, -0x1.8999a2p+7f, -0x1.8cccc6p+8f, -3, 5, false},
         {"L", true, -0x1.9p+7f, -0x1.999992p+8f, -3, 6, false},
         {"L", true, -0x1.9p+7f, -0x1.a6665ep+8f, -3, 6, false},
     }},
    {"left held, mirror of the run",
     {0.0f, 0.0f, 0, false, false},
     {
         {"L", true, -0x1.99999ap+3f, -0x1.99999ap+3f, 0, 0, false},
         {"L", true, -0x1.99999ap+4f, -0x1.99999ap+4f, 0, 0, false},
         {"L", true, -0x1.333334p+5f, -0x1.333334p+5f, 0, 0, false},
         {"L", true, -0x1.99999ap+5f, -0x1.99999ap+5f, 0, 0, false},
         {"L", true, -0x1p+6f, -0x1p+6f, -1, 0, false},
         {"L", true, -0x1.333334p+6f, -0x1.333334p+6f, -1, 0, false},
         {"L", true, -0x1.666668p+6f, -0x1.666668p+6f, -1, 0, false},
         {"L", true, -0x1.99999cp+6f, -0x1.99999cp+6f, -1, 1, false},
         {"L", true, -0x1.ccccdp+6f, -0x1.ccccdp+6f, -1, 1, false},
         {"L", true, -0x1.000002p+7f, -0x1.000002p+7f, -2, 1, false},
         {"L", true, -0x1.19999cp+7f, -0x1.19999cp+7f, -2, 1, false},
         {"L", true, -0x1.333336p+7f, -0x1.333336p+7f, -2, 1, false},
         {"L", true, -0x1.4cccdp+7f, -0x1.4cccdp+7f, -2, 2, false},
         {"L", true, -0x1.66666ap+7f, -0x1.66666ap+7f, -2, 2, false},
         {"L", true, -0x1.800004p+7f, -0x1.800004p+7f, -3, 2, false},
         {"L", true, -0x1.9p+7f, -0x1.99999ep+7f, -3, 2, false},
         {"L", true, -0x1.9p+7f, -0x1.b33338p+7f, -3, 2, false},
     }},
    {"right held at 250 when the power-up has just run out",
     {0x1.f4p+7f, 0.0f, 0, false, false},
     {
         {"R", true, 0x1.f4p+7f, -0x1.99999ap+3f, 4, 0, false},
         {"R", true, 0x1.f4p+7f, -0x1.99999ap+4f, 4, 0, false},
         {"R", true, 0x1.f4p+7f, -0x1.333334p+5f, 4, 0, false},
         {"R", true, 0x1.f4p+7f, -0x1.99999ap+5f, 4, 0, false},
     }},
    {"13 with no arrow",
     {0x1.ap+3f, 0.0f, 0, false, false},
     {
         {"", true, 0x1.999948p-3f, -0x1.99999ap+3f, 0, 0, false},
         {"", true, 0.0f, -0x1.99999ap+4f, 0, 0, false},
     }},
    {"-13 with no arrow",
     {-0x1.ap+3f, 0.0f, 0, false, false},
     {
         {"", true, -0x1.999948p-3f, -0x1.99999ap+3f, 0, 0, false},
         {"", true, 0.0f, -0x1.99999ap+4f, 0, 0, false},
     }},
    {"0.5 with no arrow",
     {0x1p-1f, 0.0f, 0, false, false},
     {
         {"", true, 0.0f, -0x1.99999ap+3f, 0, 0, false},
     }},
    {"-0.5 with no arrow",
     {-0x1p-1f, 0.0f, 0, false, false},
     {
         {"", true, 0.0f, -0x1.99999ap+3f, 0, 0, false},
     }},
    {"take-off",
     {0.0f, 0.0f, 0, false, false},
     {
         {"J", true, 0.0f, 0x1.e73334p+8f, 0, -8, false},
     }},
    {"take-off, powered",
     {0.0f, 0.0f, 360, false, false},
     {
         {"J", true, 0.0f, 0x1.57999ap+9f, 0, -11, false},
     }},
    {"space held on every step on the ground",
     {0.0f, 0.0f, 0, false, false},
     {
         {"J", true, 0.0f, 0x1.e73334p+8f, 0, -8, false},
         {"J", true, 0.0f, 0x1.e73334p+8f, 0, -8, false},
         {"J", true, 0.0f, 0x1.e73334p+8f, 0, -8, false},
     }},
    {"ground and ceiling both set, space held",
     {0.0f, 0.0f, 0, false, true},
     {
         {"J", true, 0.0f, -0x1.99999ap+3f, 0, 0, false},
     }},
    {"falling from rest",
     {0.0f, 0.0f, 0, false, false},
     {
         {"", false, 0.0f, -0x1.99999ap+3f, 0, 0, false},
         {"", false, 0.0f, -0x1.99999ap+4f, 0, 0, false},
         {"", false, 0.0f, -0x1.333334p+5f, 0, 0, false},
         {"", false, 0.0f, -0x1.99999ap+5f, 0, 0, false},
         {"", false, 0.0f, -0x1p+6f, 0, 0, false},
         {"", false, 0.0f, -0x1.333334p+6f, 0, 0, false},
         {"", false, 0.0f, -0x1.666668p+6f, 0, 0, false},
         {"", false, 0.0f, -0x1.99999cp+6f, 0, 1, false},
     }},
    {"standing",
     {0.0f, 0.0f, 0, false, false},
     {
         {"", true, 0.0f, -0x1.99999ap+3f, 0, 0, false},
     }},
    {"sprint jump, shift released in the air",
     {0x1.9p+7f, 0.0f, 0, false, false},
     {
         {"RSJ", true, 0x1.9p+7f, 0x1.e73334p+8f, 4, -8, true},
         {"R", false, 0x1.9p+7f, 0x1.da6668p+8f, 4, -8, true},
         {"R", false, 0x1.9p+7f, 0x1.cd999cp+8f, 4, -7, true},
         {"R", false, 0x1.9p+7f, 0x1.c0ccdp+8f, 4, -7, true},
         {"R", false, 0x1.9p+7f, 0x1.b40004p+8f, 4, -7, true},
         {"R", true, 0x1.9p+7f, 0x1.a73338p+8f, 4, -7, true},
         {"R", true, 0x1.9p+7f, 0x1.9a666cp+8f, 3, -7, false},
     }},
    {"plain jump, shift pressed in the air",
     {0x1.9p+7f, 0.0f, 0, false, false},
     {
         {"RJ", true, 0x1.9p+7f, 0x1.e73334p+8f, 3, -8, false},
         {"RS", false, 0x1.9p+7f, 0x1.da6668p+8f, 3, -8, false},
         {"RS", false, 0x1.9p+7f, 0x1.cd999cp+8f, 3, -7, false},
         {"RS", false, 0x1.9p+7f, 0x1.c0ccdp+8f, 3, -7, false},
         {"RS", true, 0x1.9p+7f, 0x1.b40004p+8f, 4, -7, true},
     }},
    // 200.7 truncates to 200, which is not above the top speed: no clamp.
    {"right held, crossing the top speed by less than one",
     {0x1.77ccccp+7f, 0.0f, 0, false, false},
     {
         {"R", true, 0x1.916666p+7f, -0x1.99999ap+3f, 3, 0, false},
         {"R", true, 0x1.916666p+7f, -0x1.99999ap+4f, 3, 0, false},
     }},
    {"left held, crossing the top speed by less than one",
     {-0x1.77ccccp+7f, 0.0f, 0, false, false},
     {
         {"L", true, -0x1.916666p+7f, -0x1.99999ap+3f, -3, 0, false},
         {"L", true, -0x1.916666p+7f, -0x1.99999ap+4f, -3, 0, false},
     }},
    // velX x 0.016f x 1.5 is 4.99999975 in double, rounded once to the float below 5; rounding
    // after each product would give 3.33333325 x 1.5 = 5.0.
    {"sprinting above the top speed, just short of 5 pixels",
     {0x1.a0aaa8p+7f, 0.0f, 0, false, false},
     {
         {"RS", true, 0x1.a0aaa8p+7f, -0x1.99999ap+3f, 4, 0, true},
     }},
    {"shift alone in a fall",
     {0x1.9p+7f, 0.0f, 0, false, false},
     {
         {"RS", false, 0x1.9p+7f, -0x1.99999ap+3f, 3, 0, false},
         {"RS", false, 0x1.9p+7f, -0x1.99999ap+4f, 3, 0, false},
     }},
};

TEST_F(PlayerMotion, MotionFollowsTheKeysStepByStep) {
    for (const MotionCase& c : kMotionCases) {
        SCOPED_TRACE(c.situation);
        player.posX = kStartX;
        player.posY = kStartY;
        player.velX = c.start.velX;
        player.velY = c.start.velY;
        player.powerTimer = c.start.powerTimer;
        player.sprintJump = c.start.sprintJump;
        player.hitCeiling = c.start.hitCeiling;
        int step = 0;
        for (const MotionStep& s : c.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << ++step << " keys '" << s.keys << "'");
            const int x = player.posX;
            const int y = player.posY;
            player.onGround = s.onGround;
            const Keys keys(s.keys);
            player.move(keys.state);
            EXPECT_PRED_FORMAT2(sameFloat, player.velX, s.velX);
            EXPECT_PRED_FORMAT2(sameFloat, player.velY, s.velY);
            EXPECT_EQ(player.posX - x, s.dx);
            EXPECT_EQ(player.posY - y, s.dy);
            EXPECT_EQ(player.sprinting, s.sprinting);
        }
    }
}

struct JumpCase {
    const char* situation;
    int powerTimer;
    std::vector<int> rise;  // pixels up in each step, from take-off
    int top;                // pixels above take-off
    int topStep;            // first step at the top
    int lastTopStep;        // last step at the top
    float velYAtEnd;        // pixels per second, after the last step listed
};

// Rises and the last velY from the same Python model as above; the tops and the steps at which
// they are reached and left are the jump's known shape, which the model reproduces. The velY bits
// near the top are where gravity formed in float arithmetic (12.8000002 in place of 12.8000006)
// first shows.
const JumpCase kJumps[] = {
    {"plain jump",
     0,
     {8, 8, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3,
      3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
     152,
     36,
     46,
     -0x1.966638p+6f},
    {"powered jump",
     360,
     {11, 11, 11, 10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 7, 7, 7,
      7,  6,  6,  6,  6,  6,  5,  5,  5, 5, 5, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3,
      2,  2,  2,  2,  2,  1,  1,  1,  1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
     301,
     52,
     62,
     -0x1.a9993cp+6f},
};

TEST_F(PlayerMotion, WholeJumpInFreeFlight) {
    for (const JumpCase& c : kJumps) {
        SCOPED_TRACE(c.situation);
        player.posX = kStartX;
        player.posY = kStartY;
        player.velX = 0.0f;
        player.velY = 0.0f;
        player.powerTimer = c.powerTimer;
        player.onGround = true;
        const Keys takeOff("J");
        const Keys none("");
        int height = 0;
        int top = 0;
        int topStep = 0;
        int lastTopStep = 0;
        for (std::size_t i = 0; i < c.rise.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i + 1);
            const int y = player.posY;
            player.move(i == 0 ? takeOff.state : none.state);
            player.onGround = false;
            EXPECT_EQ(y - player.posY, c.rise[i]);
            height += y - player.posY;
            if (height > top) {
                top = height;
                topStep = static_cast<int>(i) + 1;
            }
            if (height == top) {
                lastTopStep = static_cast<int>(i) + 1;
            }
        }
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(topStep, c.topStep);
        EXPECT_EQ(lastTopStep, c.lastTopStep);
        EXPECT_PRED_FORMAT2(sameFloat, player.velY, c.velYAtEnd);
    }
}

TEST_F(PlayerMotion, GravityHasNoLimit) {
    // Sixty steps from rest; velY from the Python model (about -768), and the 316 pixels fallen
    // are the sum of its truncated per-step displacements.
    constexpr int kSteps = 60;
    player.posX = kStartX;
    player.posY = kStartY;
    const Keys none("");
    for (int i = 0; i < kSteps; ++i) {
        player.move(none.state);
    }
    EXPECT_PRED_FORMAT2(sameFloat, player.velY, -0x1.7ffff2p+9f);
    EXPECT_EQ(player.posY - kStartY, 316);
    EXPECT_PRED_FORMAT2(sameFloat, player.velX, 0.0f);
}

}  // namespace
