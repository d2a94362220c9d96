; Doubly recursive Fibonacci: closure calls and small integer arithmetic.
(define (fib n)
  (if (< n 2)
      n
      (+ (fib (- n 1)) (fib (- n 2)))))

(define (main) (fib 25))
