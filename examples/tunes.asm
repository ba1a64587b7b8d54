; SPDX-License-Identifier: GPL-3.0-or-later
; VORTIL demo tunes, loaded at 0xC000. Each note: a tone period word
; (AY clock 1773400 Hz / (16 * frequency); 0 is a rest) and its length in
; frames of 1/50 s. A length of 0 ends the tune, which then starts again.
; Every tune opens with a held note, so its pitch is easy to check.

            org 0xC000

            dw fanfare, lullaby, game_over

fanfare:    dw 252              ; A4, 440 Hz
            db 50
            dw 212              ; C5
            db 10
            dw 168              ; E5
            db 10
            dw 126              ; A5
            db 30
            dw 0
            db 20
            dw 0
            db 0

lullaby:    dw 212              ; C5, 523 Hz
            db 50
            dw 252              ; A4
            db 25
            dw 283              ; G4
            db 25
            dw 0
            db 25
            dw 0
            db 0

game_over:  dw 336              ; E4, 330 Hz
            db 50
            dw 377              ; D4
            db 25
            dw 423              ; C4
            db 50
            dw 0
            db 50
            dw 0
            db 0
