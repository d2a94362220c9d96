; Building, reversing and summing a 10,000-element list, five times over.
(define (build i acc)
  (if (= i 0)
      acc
      (build (- i 1) (cons i acc))))

(define (rev l acc)
  (if (nil? l)
      acc
      (rev (cdr l) (cons (car l) acc))))

(define (sum-list l acc)
  (if (nil? l)
      acc
      (sum-list (cdr l) (+ acc (car l)))))

(define (one-round)
  (+ (sum-list (rev (build 10000 nil) nil) 0)
     (car (rev (build 10000 nil) nil))))

(define (rounds k total)
  (if (= k 0)
      total
      (rounds (- k 1) (+ total (one-round)))))

(define (main) (rounds 5 0))
