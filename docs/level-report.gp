set datafile separator ','
set datafile columnheaders
set terminal pngcairo size 1600,1200 font 'DejaVu Sans,11'
set output 'docs/level-report.png'
set multiplot layout 3,1 title 'Plumvale levels: 1000 deals per level and bot'
set key outside right top
set grid ytics
set ylabel 'games won (%)'
set yrange [0:100]
set object 1 rect from first 100,first 45 to graph 1,first 70 fc rgb '#d9f0d3' fs solid 0.5 behind
set arrow 1 from graph 0,first 20 to graph 1,first 20 nohead lc rgb '#c0392b' dt 2
set xrange [0:*]
plot 'docs/level-report.csv' using 1:7 with lines lw 1.2 lc rgb '#1f77b4' title 'greedy bot', \
     '' using 1:10 with lines lw 1 lc rgb '#ff7f0e' title 'random-open-tile bot'
set title 'the first 150 levels'
set xrange [0:150]
plot 'docs/level-report.csv' using 1:7 with linespoints pt 7 ps 0.5 lw 1.2 lc rgb '#1f77b4' title 'greedy bot', \
     '' using 1:10 with linespoints pt 7 ps 0.4 lw 1 lc rgb '#ff7f0e' title 'random-open-tile bot'
unset title
unset object 1
unset arrow 1
set xrange [0:*]
set ylabel 'stars'
set yrange [0:3]
set xlabel 'level'
plot 'docs/level-report.csv' using 1:8 with lines lw 1 lc rgb '#2ca02c' title 'greedy: stars a game', \
     '' using 1:9 with lines lw 1 lc rgb '#9467bd' title 'greedy: stars a win'
unset multiplot
