if (Tessaly_SlideIsLoaded != true) 
{ 
   var Tessaly_SlideIsLoaded = true;
   if (_parent.tsySlideStopBeforePlay == true) 
   {
     playerStop();
   };
}
