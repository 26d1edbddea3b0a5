// The specialised characters and smart objects, joined: the smart objects'
// calls into the enemy bases (the player, taking and losing a data) and the
// characters' calls into smart data and their manager.
#pragma once

// Installs both sides, and the map validator the smart objects report to.
void InstallSmartObjectUsers();
