; A 100,000-round tail-recursive loop.
(define (count-down i acc)
  (if (= i 0)
      acc
      (count-down (- i 1) (+ acc 3))))

(define (main) (count-down 100000 0))
