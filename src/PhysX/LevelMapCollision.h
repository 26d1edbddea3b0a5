// The running level's map collision as the game reaches it between the
// level loader's create and destroy: the object itself and its frame step,
// the development view.
#pragma once

class CSuelo;

// Null between levels and for a level without a map collision.
CSuelo* CurrentMapCollision();

// One frame of the map collision's development view, when the level has a
// map collision; the view's settings decide what is drawn. Inside a frame
// only.
void DrawLevelMapCollisionDebug();
