; What the programs use of Krell's dialect, in Scheme.
(define nil '())
(define nil? null?)
(define-macro (funcall . form) form)
