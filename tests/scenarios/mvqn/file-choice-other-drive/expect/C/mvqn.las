 D:\DATA\scan.txt 
