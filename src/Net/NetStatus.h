// The network status text the HUD's message item shows.
#pragma once

// Kept up to 511 characters; null empties it.
void SetNetStatusText(const char* text);
const char* GetNetStatusText();
