#pragma once

// Level one's horizontal camera: keeps the followed left edge at the middle of the window,
// except near the level's ends, where the view stops at the level's edge.
class Camera {
  public:
    int posX;
    int posY;
    int levelWidth;
    int screenWidth;

    Camera(int levelWidth, int screenWidth);
    // Replaces the two widths; the position carries over.
    void setUp(int levelWidth, int screenWidth);
    // y is accepted and ignored: the camera never moves vertically.
    void update(int x, int y);
    int getPosX();
    int getPosY();
};
