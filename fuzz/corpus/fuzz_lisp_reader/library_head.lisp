;;;; site-lisp/library.lisp - the core library of the Krell interpreter.
;;;;
;;;; Built into the executable and evaluated into every global environment
;;;; after the built-in functions are bound.
;;;;
;;;; Scope is dynamic: a function sees the bindings of whoever calls it. So
;;;; no parameter here is named after a function of the library (a parameter
;;;; called list would hide the function list from everything the function
;;;; calls), and the helpers' parameter names are unusual ones.
;;;;
;;;; Every form below is a definition, so loading leaves the environment it
;;;; was given current.

;;; Logic

(defmacro (and a b)
  `(if ,a ,b nil))

(define (nand a b)
  (not (and a b)))

(define (or a b)
  (nand (nand a a) (nand b b)))

(define (not x)
  (if (eq? x nil) t nil))

(defmacro (old-when condition &rest body)
  `(if ,condition (progn ,@body) nil))

(defmacro (old-unless condition &rest body)
  `(if (not ,condition) (progn ,@body) nil))

;;; Numbers

(define (abs x)
  (if (< x 0) (- 0 x) x))

(define (zero? n) (= n 0))

(define (positive? n) (> n 0))

(define (negative? n) (< n 0))

(define (odd? n)
  (= (mod n 2) 1))

(define (even? n)
  (not (odd? n)))

;;; Lists

(define (acons x y a)
  (cons (cons x y) a))

(define (caar x) (car (car x)))

(define (cadr x) (car (cdr x)))

(define (length lst)
  (if (nil? lst)
      0
      (+ 1 (length (cdr lst)))))

(define (list . items)
  (foldr cons nil items))

(define (reverse lst)
  (foldl (lambda (a x) (cons x a)) nil lst))

(define (foldl proc init lst)
  (if (nil? lst)
      init
      (foldl proc (proc init (car lst)) (cdr lst))))

(define (foldr func init lst)
  (if (nil? lst)
      init
      (func (car lst) (foldr func init (cdr lst)))))

(define (reduce func init lst)
  (foldr func init lst))

(define (sum lst)
  (reduce + 0 lst))

(define (square x) (* x x))

(define (! n)
  (if (= n 0)
      1
      (* n (! (- n 1)))))

(define (random-list-index lst)
  (- (rand 1 (length lst)) 1))

(define (random-list-item lst)
  (nth (random-list-index lst) lst))

;;; Association lists

(define (assoc key records)
  (if (nil? records)
      nil
      (if (eq? (caar records) key)
          (car records)
          (assoc key (cdr records)))))

(define (cdr-assoc key records)
  (let ((property-pair (assoc key records)))
    (if (nil? property-pair)
        nil
        (cdr property-pair))))

;;; Mapping

(define (unary-map proc2 lst)
  (foldr (lambda (x remaining) (cons (proc2 x) remaining)) nil lst))

;; The lists come as a rest parameter, so (map f l1 l2 ...) walks them side
;; by side and the recursion through apply passes them on the same way.
(define (map proc . arg-list)
  (if (nil? (car arg-list))
      nil
      (cons (apply proc (unary-map car arg-list))
            (apply map (cons proc (unary-map cdr arg-list))))))

(define (mapcar func arg-list)
  (if (nil? arg-list)
      nil
      (cons (func (car arg-list)) (mapcar func (cdr arg-list)))))

(define (mapc func arg-list)
  (foldl (lambda (acc 