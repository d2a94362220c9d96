;; Game-wide handlers, loaded at every start of the script engine.

;; No entity is tagged "global", so this is a handler on the event service:
;; it plays at once for every artifact taken.
(add-event-listener "global" 'artifact-collected
  '(atmosphere:send-signal :play-sound "trevok.sounds.artifact_collected"))
