// The board war game as the HUD and the world step meet it.
//
// Minimal until the war game is built: none ever exists, so nothing runs.
#pragma once

class WarGameManager {
public:
    // Null while no war game exists.
    static WarGameManager* GetInstance();
    bool IsRunning() const { return running; }
    void Update(float step) { (void)step; }
    void UpdatePlayers() {}
    void Close() { running = false; }
    bool running = false;
};
bool WarGameExists();
void WarGameClose();
