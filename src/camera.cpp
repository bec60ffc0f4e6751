#include "camera.h"

Camera::Camera(int levelWidth, int screenWidth)
    : posX(0), posY(0), levelWidth(levelWidth), screenWidth(screenWidth) {}

void Camera::setUp(int levelWidth, int screenWidth) {
    this->levelWidth = levelWidth;
    this->screenWidth = screenWidth;
}

void Camera::update(int x, int /*y*/) {
    const int half = screenWidth / 2;
    posX = x < half ? 0 : x - half;
    // Overrides the first test: a level narrower than the window ends up here.
    if (x >= levelWidth - half) {
        posX = levelWidth - screenWidth;
    }
}

int Camera::getPosX() {
    return posX;
}

int Camera::getPosY() {
    return posY;
}
