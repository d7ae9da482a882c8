// Drawing a camera's view of its world.
#pragma once

struct Camera;

void draw(Camera* camera);
