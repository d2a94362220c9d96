; A higher-order map that calls its function through funcall, over a
; 2,000-element list (TinyScheme runs out of memory much deeper), ten times
; over.
(define (build i acc)
  (if (= i 0)
      acc
      (build (- i 1) (cons i acc))))

(define (my-map f l)
  (if (nil? l)
      nil
      (cons (funcall f (car l)) (my-map f (cdr l)))))

(define (sum-list l acc)
  (if (nil? l)
      acc
      (sum-list (cdr l) (+ acc (car l)))))

(define (one-round)
  (sum-list (my-map (lambda (x) (* x 2)) (build 2000 nil)) 0))

(define (rounds k total)
  (if (= k 0)
      total
      (rounds (- k 1) (+ total (one-round)))))

(define (main) (rounds 10 0))
