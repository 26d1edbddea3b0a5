// Named native callbacks of the level machinery, reached by script-function
// handles with a leading "!": "PhysicsSlotCall" (a body caught by the current
// twister), the door callbacks an object runs every logic slot ("AutoDoorSlot",
// "AutoDoorUsrSlot", "CloseDoorSlot", "FrontDoorSlot", "BackDoorSlot",
// "Usr0AutoDoorSlot") and "ChangeDoorState".
//
// A door opens and closes by playing its "Open"/"Opened" and "Close"/"Closed"
// actions. The generic door counts who stands on which side within its radius
// (by its yaw) and opens by its flags: 1 may close, 2 anybody in front, 4
// anybody behind, 8 the player on either side. Argument streams are checked:
// a short or damaged stream does nothing.
#pragma once

void RegisterSlotCallbacks();
