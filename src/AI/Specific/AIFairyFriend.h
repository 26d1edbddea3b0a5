// The player's friends and fairies as the player's AI record reaches them.
#pragma once

#include "AI/Specific/AIFairy.h"
#include "AI/Specific/AIFriend.h"

class cAIKestrel;

// The player's record: the AI of the player's entity when it is a cAIKestrel.
cAIKestrel* PlayerAIRecord();
