; SPDX-License-Identifier: GPL-3.0-or-later
; VORTIL demo player: plays one of the tunes in tunes.bin on channel A.
; Loaded at 0x8000. init takes the tune number in A; play runs 50 times a
; second from the interrupt. Tune format (tunes.asm): a table of tune
; addresses at 0xC000, and per tune notes of a period word (0 = rest) and
; a length in frames; a length of 0 starts the tune again.

AY_SELECT   equ 0xFFFD          ; OUT here selects an AY register
AY_WRITE_HI equ 0xBF            ; port 0xBFFD writes the selected register
TUNES       equ 0xC000

            org 0x8000

            jp init             ; 0x8000
            jp silence          ; 0x8003
            jp play             ; 0x8006

init:       ld hl,TUNES
            add a,a
            ld e,a
            ld d,0
            add hl,de
            ld e,(hl)
            inc hl
            ld d,(hl)
            ld (tune_start),de
            ld (note_ptr),de
            ld a,1
            ld (wait),a
            ld a,7
            ld e,0x3E           ; mixer: tone on channel A only
            jp ay_out

play:       ld hl,wait
            dec (hl)
            ret nz
            ld hl,(note_ptr)
next_note:  ld e,(hl)           ; period, low byte
            inc hl
            ld d,(hl)           ; period, high byte
            inc hl
            ld a,(hl)           ; length in frames
            inc hl
            or a
            jr nz,have_note
            ld hl,(tune_start)  ; end of the tune: from the top
            jr next_note
have_note:  ld (wait),a
            ld (note_ptr),hl
            ld a,d
            or e
            jr z,silence
            xor a
            call ay_out         ; register 0: fine period
            ld e,d
            ld a,1
            call ay_out         ; register 1: coarse period
            ld a,8
            ld e,15
            jp ay_out           ; register 8: channel A at full volume

silence:    ld a,8
            ld e,0
            ; fall through

ay_out:     ld bc,AY_SELECT     ; AY register A = E
            out (c),a
            ld b,AY_WRITE_HI
            out (c),e
            ret

tune_start: dw 0
note_ptr:   dw 0
wait:       db 0
