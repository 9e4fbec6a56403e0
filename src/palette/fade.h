// The fades of the picture's three colours before the animation: out from white to black and
// in to three tints, one register after another, two display frames per step. A waiting key
// cuts each fade short after its current step but is left waiting.
#pragma once

void FadeOutLogo();
// Also stores each register's last colour as entry n of the colour cycling's levels.
void FadeInLogo();
