// The factory rows of the level machinery entities ("Trigger", "Item",
// "BezierEntity", "CircularWave") and the slot callbacks that script-function
// handles reach by name ("!PhysicsSlotCall", the door callbacks and
// "!ChangeDoorState"). Run once while the world's base rows are entered.
#pragma once

void RegisterLevelMachineryClasses();
