;; Game-wide handlers and the helpers the entity scripts of data/content_db/
;; call, loaded at every start of the script engine.
;;
;; Handlers registered under a tag no entity has ("global") are the event
;; service's: they run at once, inside whatever fired the event. Entity
;; handlers run later in the frame as processes, with %self% and %target%.
;; Scope is dynamic, so a helper sees %pid% of the process that calls it.

;;; Properties, sounds, effects

(define (kx-property kx-tag kx-key)
  (cdr-assoc kx-key (entity-get-properties kx-tag)))

(define (kx-number kx-tag kx-key)
  (parse-integer (kx-property kx-tag kx-key)))

(define (kx-sound kx-name)
  (atmosphere:send-signal :play-sound kx-name))

;; Seconds and strength of the shake as text: the reader has no fractions.
(define (kx-quake kx-seconds kx-strength)
  (push-screen-effect :shake (list :duration kx-seconds :intensity kx-strength)))

(define (kx-player-field kx-component kx-field)
  (world:send-signal :get-component-field "player" kx-component kx-field))

;; Glints where the player stands.
(define (kx-sparkle)
  (let ((kx-id (world:send-signal :spawn-entity "pickup_sparkle")))
    (world:send-signal :set-component-field kx-id "particle_generator" "x_pos"
                       (+ 7 (parse-integer (kx-player-field "render_body" "x_pos"))))
    (world:send-signal :set-component-field kx-id "particle_generator" "y_pos"
                       (kx-player-field "render_body" "y_pos"))))

;;; Signs and the hermit

;; The box of a sign's text (and of its second text, when it has one); the
;; player waits meanwhile, and the punch held still ends with the box or it
;; would strike the sign again. A hit while the speaker talks (a second shot
;; already on its way) is let go: two talks would stack their boxes.
(define (kx-talk kx-tag)
  (when (not (eq? (kx-property kx-tag "TALKING") "1"))
    (entity-set-property kx-tag "talking" 1)
    ;; With its input stopped the player would glide on at its last speed,
    ;; through walls too: it waits where it is.
    (world:send-signal :set-component-field "player" "player" "_x_speed" 0)
    (world:send-signal :set-component-field "player" "player" "_y_speed" 0)
    (world:send-signal :stop-system "PlayerInputSystem")
    (kx-show-text (kx-property kx-tag "TEXT"))
    (when (kx-property kx-tag "TEXT2")
      (kx-show-text (kx-property kx-tag "TEXT2")))
    (world:send-signal :set-component-field "player" "player" "_is_punching" 0)
    (world:send-signal :start-system "PlayerInputSystem")
    (entity-set-property kx-tag "talking" 0)))

;; Below the row of hearts (y 2 to 12), which the box would cover.
(define (kx-show-text kx-text)
  (display-textbox kx-text '(:width 200 :height 56 :x :center :y 14)))

;; A speaker who greets the player: sleeps until the player stands within
;; kx-reach px of it in its row, then talks and steps aside; nothing once
;; the speaker is gone (the player left its zone first).
(define (kx-meet kx-tag kx-reach)
  (when (entity-get-properties kx-tag)
    (if (kx-near kx-tag kx-reach)
        (progn (kx-talk kx-tag) (kx-step-aside kx-tag))
        (progn (process:send-signal %pid% :sleep 50) (kx-meet kx-tag kx-reach)))))

(define (kx-near kx-tag kx-reach)
  (and (< (abs (- (kx-place kx-tag "x_pos") (kx-place "player" "x_pos"))) kx-reach)
       (< (abs (- (kx-place kx-tag "y_pos") (kx-place "player" "y_pos"))) 16)))

(define (kx-place kx-tag kx-field)
  (parse-integer (world:send-signal :get-component-field kx-tag "render_body" kx-field)))

;; Once: moves the speaker by its aside_x, aside_y properties.
(define (kx-step-aside kx-tag)
  (when (eq? (kx-property kx-tag "STEP") "0")
    (entity-set-property kx-tag "step" 1)
    (move-entity kx-tag (kx-number kx-tag "ASIDE_X") (kx-number kx-tag "ASIDE_Y"))))

;;; Switches: bridges laid, walls opened

;; kx-count cells from (kx-col, kx-row) on layer 0, a step of (kx-dcol,
;; kx-drow) apart, take the map value kx-value.
(define (kx-fill kx-col kx-row kx-dcol kx-drow kx-count kx-value)
  (when (> kx-count 0)
    (map:send-signal :set-tile kx-col kx-row 0 kx-value)
    (kx-fill (+ kx-col kx-dcol) (+ kx-row kx-drow) kx-dcol kx-drow (- kx-count 1) kx-value)))

;; The switch's cells (col, row, len, a step of dcol, drow) take the tile of
;; the property kx-state ("ON" or "OFF"), the switch's own cell on layer 1
;; the tile of kx-lamp ("LIT" or "DIM").
(define (kx-lay-bridge kx-tag kx-state kx-lamp)
  (kx-fill (kx-number kx-tag "COL") (kx-number kx-tag "ROW")
           (kx-number kx-tag "DCOL") (kx-number kx-tag "DROW")
           (kx-number kx-tag "LEN") (kx-number kx-tag kx-state))
  (map:send-signal :set-tile (kx-number kx-tag "SWITCH_COL") (kx-number kx-tag "SWITCH_ROW") 1
                   (kx-number kx-tag kx-lamp)))

(define (kx-throw-switch kx-tag)
  (when (eq? (kx-property kx-tag "DONE") "0")
    (entity-set-property kx-tag "done" 1)
    (kx-lay-bridge kx-tag "ON" "LIT")
    (emit-event :bridge-built kx-tag)))

(add-event-listener "global" 'bridge-built
  '(progn
     (kx-sound "trevok.sounds.door_open")
     (kx-quake "0.5" "2")))

;;; Pickups

;; A power-up tells nobody it was taken: the process sleeps while the item
;; lies there (its properties answer), then sounds when the player owns the
;; ability it did not own before. Leaving the zone takes the item too.
(define (kx-watch-power-up kx-tag)
  (let ((kx-ability (kx-property kx-tag "ABILITY")))
    (when (not (kx-player-field "player" kx-ability))
      (kx-await-item kx-tag)
      (when (kx-player-field "player" kx-ability)
        (kx-sound "trevok.sounds.item_collected")
        (kx-sparkle)))))

(define (kx-await-item kx-tag)
  (when (entity-get-properties kx-tag)
    (process:send-signal %pid% :sleep 100)
    (kx-await-item kx-tag)))

(add-event-listener "global" 'artifact-collected
  '(progn
     (kx-sound "trevok.sounds.artifact_collected")
     (kx-sparkle)
     (kx-quake "0.4" "2")))

;; Damage and the health pickups both end in PLAYER_DAMAGED; a hit has just
;; turned the player to the hurt animation, a pickup has not.
(add-event-listener "global" 'player-damaged
  '(kx-sound (if (eq? (kx-player-field "render_body" "animation_name")
                      "trevok.entities.animations.player.hurt")
                 "trevok.sounds.player_hurt"
                 "trevok.sounds.item_collected")))


;;; Water

;; Wading spawns drops every frame; a splash sounds at most every 600 ms. The
;; interpreter has no assignment, so the time of the last one is kept as a
;; property of the player.
(define (kx-splash)
  (let ((kx-now (millisecs)))
    (when (> (- kx-now (kx-number "player" "LAST_SPLASH")) 600)
      (entity-set-property "player" "last_splash" kx-now)
      (kx-sound "trevok.sounds.splash"))))
